// Settings: the optional direct connection to an AI service (off by default).
import { useEffect, useRef, useState } from 'preact/hooks';
import { useStore } from '../state/store';
import { Button, Card, FormRow, SectionHeading, SectionLabel, Switch, TextField } from '../controls';
import { useAssistant } from './controller';

/** The context size a connection has until the user sets one (the core's default). */
const DEFAULT_CONTEXT = 16384;

export function ConnectionSection() {
  const assistant = useAssistant();
  const { connection, connectionError, connectionNotice } = useStore(assistant);
  const [enabled, setEnabled] = useState(connection?.enabled ?? false);
  const [baseUrl, setBaseUrl] = useState(connection?.baseUrl ?? '');
  const [model, setModel] = useState(connection?.model ?? '');
  const [context, setContext] = useState(String(connection?.contextTokens ?? DEFAULT_CONTEXT));
  const [apiKey, setApiKey] = useState('');
  const [busy, setBusy] = useState(false);
  // Whether the user has typed in the form: stored values arriving later never overwrite
  // that. A ref, so an effect scheduled before the typing still sees it.
  const touched = useRef(false);
  const applied = useRef(connection);

  // The stored values, when they arrive after the form was first drawn.
  useEffect(() => {
    if (!connection || connection === applied.current || touched.current) return;
    applied.current = connection;
    setEnabled(connection.enabled);
    setBaseUrl(connection.baseUrl);
    setModel(connection.model);
    setContext(String(connection.contextTokens ?? DEFAULT_CONTEXT));
  }, [connection]);

  const save = async (change: { enabled: boolean; apiKey?: string }) => {
    setBusy(true);
    const tokens = Number(context.replace(/[.\s]/g, ''));
    const contextTokens = Number.isInteger(tokens) && context.trim() !== '' ? tokens : -1;
    const saved = await assistant.saveConnection({ baseUrl, model, contextTokens, ...change });
    setBusy(false);
    if (saved) setApiKey('');
    // A refused change leaves the switch as stored.
    else setEnabled(assistant.get().connection?.enabled ?? false);
  };

  // "Kaydet", or Enter in a field: the form as typed; an empty key field keeps the stored key.
  const saveForm = () => {
    if (!busy) void save({ enabled, apiKey: apiKey === '' ? undefined : apiKey });
  };

  return (
    <section aria-labelledby="settings-assistant">
      <SectionHeading
        id="settings-assistant"
        title="Yapay zekâ bağlantısı"
        description="İsterseniz maskelenmiş mesajlarınız, OpenAI uyumlu bir sohbet sunucusuna (barındırılan bir hizmet ya da bilgisayarınızda çalışan llama.cpp, Ollama, vLLM, LM Studio) doğrudan gönderilir ve yanıt sohbete gelir. Kapalıyken program hiçbir yapay zekâ hizmetine bağlanmaz."
        error={connectionError}
      />

      {connectionNotice && <p class="connection-notice">{connectionNotice}</p>}
      <Card class="settings-card settings-card--row">
        <div class="settings-card__text">
          <div class="settings-card__title">Doğrudan bağlantı</div>
          <div class="settings-card__line">
            Açıkken “Onayla ve gönder”, sohbetin maskeli geçmişini bu sunucuya gönderir. Gerçek değerler ve eşleme tablosu
            cihazınızdan çıkmaz.
          </div>
        </div>
        <Switch
          checked={enabled}
          label="Doğrudan bağlantı"
          disabled={busy}
          onChange={(on) => {
            setEnabled(on);
            void save({ enabled: on, apiKey: apiKey === '' ? undefined : apiKey });
          }}
        />
      </Card>
      <SectionLabel>Sunucu</SectionLabel>
      <Card class="settings-card connection-form">
        <FormRow
          label="Sunucu adresi"
          hint="Uzak sunucular için https:// gerekir; http yalnızca bu bilgisayardaki bir sunucu için (ör. http://127.0.0.1:11434/v1)."
        >
          <TextField
            type="url"
            value={baseUrl}
            placeholder="https://api.openai.com/v1"
            spellcheck={false}
            onValue={(value) => {
              touched.current = true;
              setBaseUrl(value);
            }}
            onEnter={saveForm}
          />
        </FormRow>
        <FormRow label="Model">
          <TextField
            value={model}
            placeholder="ör. gpt-4o-mini, llama3.1"
            spellcheck={false}
            onValue={(value) => {
              touched.current = true;
              setModel(value);
            }}
            onEnter={saveForm}
          />
        </FormRow>
        <FormRow
          label="Bağlam sınırı (token)"
          hint="Modelin bir istekte okuyabildiği yaklaşık metin miktarı. Sohbet bunu aşarsa en eski mesajlar gönderilmez; önizleme kaç mesajın kalacağını söyler."
        >
          <TextField
            value={context}
            inputMode="numeric"
            spellcheck={false}
            onValue={(value) => {
              touched.current = true;
              setContext(value);
            }}
            onEnter={saveForm}
          />
        </FormRow>
        <FormRow label="API anahtarı" hint="Anahtar yalnızca şifreli kasada saklanır; ekranda ve kayıtlarda gösterilmez.">
          <TextField
            type="password"
            value={apiKey}
            autoComplete="off"
            placeholder={connection?.hasKey ? 'Kayıtlı anahtar korunur; değiştirmek için yenisini yazın' : 'Yerel sunucular için boş bırakılabilir'}
            onValue={setApiKey}
            onEnter={saveForm}
          />
        </FormRow>
        <div class="connection-actions">
          {connection?.hasKey && (
            <Button variant="ghost" disabled={busy} onClick={() => void save({ enabled, apiKey: '' })}>
              Kayıtlı anahtarı sil
            </Button>
          )}
          <Button variant="primary" disabled={busy} onClick={saveForm}>
            Kaydet
          </Button>
        </div>
      </Card>
    </section>
  );
}
