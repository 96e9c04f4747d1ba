import { useMemo } from 'preact/hooks';
import { useStore } from '../state/store';
import { Composer } from '../composer/Composer';
import { AttachButton, DocumentTray } from '../documents/DocumentTray';
import { Badge } from '../controls';
import { AssistantNotice, PasteReplyButton } from '../assistant/PasteReply';
import { LiveAnswerBubble } from '../assistant/MessageParts';
import { NOTICE_COPIED_TOKENS, onMaskedCopy } from '../assistant/selection';
import { MessageList } from '../thread/MessageList';
import { useChat } from '../chat/controller';
import { useAssistant } from '../assistant/controller';

export function ConversationPane({ onShowSent }: { onShowSent: (messageId: string) => void }) {
  const chat = useChat();
  const assistant = useAssistant();
  const state = useStore(chat);
  const active = useMemo(() => state.list.find((c) => c.id === state.activeId) ?? null, [state.list, state.activeId]);
  const open = state.activeId !== null;

  return (
    <main class="pane" aria-label="Sohbet">
      <header class="pane__header">
        <h1 class="pane__title">{open ? (active?.title ?? '') : 'Yeni sohbet'}</h1>
        <div class="pane__sub">
          {/* Where the conversation is kept; where each message went is in its footer. */}
          <Badge tone="local">CİHAZDA ŞİFRELİ</Badge>
          <span class="pane__subtitle">
            {open ? `${state.total} mesaj · cihazınızda` : 'Henüz kaydedilmedi · ilk mesajla oluşur'}
          </span>
        </div>
        <PasteReplyButton />
      </header>
      <MessageList
        key={state.activeId ?? ''}
        messages={state.messages}
        entries={state.entries}
        hasOlder={state.hasOlder}
        onLoadOlder={() => void chat.loadOlder()}
        loadingOlder={state.loadingOlder}
        loaded={state.loaded}
        focusId={state.focusId}
        onFocused={() => chat.focused()}
        onShowSent={onShowSent}
        onCopy={(event) => {
          if (onMaskedCopy(event)) assistant.showNotice(NOTICE_COPIED_TOKENS);
        }}
      >
        <LiveAnswerBubble />
      </MessageList>
      <AssistantNotice />
      <Composer tray={<DocumentTray />} attach={<AttachButton />} />
    </main>
  );
}
