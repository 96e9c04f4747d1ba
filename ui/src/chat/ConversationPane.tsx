import { useMemo } from 'preact/hooks';
import { useApp } from '../app/context';
import { useStore } from '../app/store';
import { Composer } from '../composer/Composer';
import { Badge } from '../controls';
import { AssistantNotice, PasteReplyButton } from '../assistant/PasteReply';
import { LiveAnswerBubble } from '../assistant/MessageParts';
import { onMaskedCopy } from '../assistant/selection';
import { MessageView } from './MessageView';

export function ConversationPane({ onShowSent }: { onShowSent: (messageId: string) => void }) {
  const { chat } = useApp();
  const state = useStore(chat);
  const active = useMemo(() => state.list.find((c) => c.id === state.activeId) ?? null, [state.list, state.activeId]);
  const open = state.activeId !== null;

  return (
    <main class="pane" aria-label="Sohbet">
      <header class="pane__header">
        <h1 class="pane__title">{open ? (active?.title ?? '') : 'Yeni sohbet'}</h1>
        <div class="pane__sub">
          <Badge tone="local">YALNIZCA CİHAZDA</Badge>
          <span class="pane__subtitle">
            {open ? `${state.messages.length} mesaj · cihazınızda` : 'Henüz kaydedilmedi · ilk mesajla oluşur'}
          </span>
        </div>
        <PasteReplyButton />
      </header>
      <div class="pane__messages thin-scroll" role="region" aria-label="Mesajlar" tabIndex={0}>
        {state.messages.length === 0 ? (
          <div class="pane__empty">
            <p class="pane__empty-title">Bu sohbet boş</p>
            <p class="pane__empty-text">
              Yazdığınız metin cihazınızdaki şifreli kasaya kaydedilir. Göndermeden önce sunucuya neyin gideceğini görebilirsiniz.
            </p>
          </div>
        ) : (
          <div class="pane__list" onCopy={onMaskedCopy}>
            {state.messages.map((message) => (
              <MessageView key={message.id} message={message} entries={state.entries} onShowSent={() => onShowSent(message.id)} />
            ))}
            <LiveAnswerBubble />
          </div>
        )}
      </div>
      <AssistantNotice />
      <Composer />
    </main>
  );
}
