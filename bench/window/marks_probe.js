// Run in the page of the desktop window (ORVANE_WINDOW_PROBE): creates a vault through the
// set-up screen, stores a 10,000-name dictionary, types a 40,000-character draft into the
// composer and then one character at a time at its end, and answers the composer's own
// measures of each update of its marks. `markDraft` (mark_draft.js, put before this script
// by the benchmark) holds the draft and the names, the same as the browser benchmark's.
const ipc = window.webkit.messageHandlers.ipc;
// As the page's own transport does: arguments and answer as JSON text.
const call = async (cmd, args = {}) => JSON.parse(await ipc.postMessage({ cmd, args: JSON.stringify(args) }));
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
async function until(what, label) {
  const end = performance.now() + 120000;
  for (;;) {
    const found = what();
    if (found) return found;
    if (performance.now() > end) throw new Error(`not reached: ${label}`);
    await frame();
  }
}
const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.includes(text) && !b.disabled);
const entries = (name) => performance.getEntriesByName(name).map((e) => e.duration);

const out = {};
try {
  (await until(() => button('Kasayı oluştur ve başla'), 'set-up screen')).click();
  await until(() => document.body.textContent.includes('Bu 12 kelimeyi yazın'), 'recovery phrase screen');
  document.querySelector('input[type="checkbox"]').click();
  (await until(() => button('Kasayı aç'), 'open button')).click();
  await until(() => document.body.textContent.includes('KASA AÇIK'), 'open vault');

  const { names } = markDraft;
  let { draft } = markDraft;
  await call('dictionary_add_many', { entries: names.map((value) => ({ value, kind: 'kisi' })) });

  // Typing as the field sees it: its value changes and an input event follows.
  const field = await until(() => document.querySelector('textarea[aria-label="Mesaj"]'), 'composer');
  const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
  const type = (value) => {
    setValue.call(field, value);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  };
  field.focus();
  type(draft);
  await until(() => entries('orvane:live-marks:frame').length >= 1, 'first marks');
  out.marks = document.querySelectorAll('.composer__marks mark').length;
  for (let run = 1; run <= 14; run++) {
    draft += 'x';
    type(draft);
    await until(() => entries('orvane:live-marks:frame').length > run, `marks after character ${run}`);
  }
  out.characters = draft.length;
  out.first = entries('orvane:live-marks')[0];
  out.laidOut = entries('orvane:live-marks').slice(1);
  out.page = entries('orvane:live-marks:page').slice(1);
  out.frame = entries('orvane:live-marks:frame').slice(1);
  // The core's share: the question a typed character asks, straight through the bridge,
  // and for comparison a command that does next to nothing.
  const spans = await call('masking_spans', { text: draft });
  const start = draft.lastIndexOf('\n', draft.lastIndexOf('\n') - 1) + 1;
  const known = [...new Set(spans.filter((s) => s.kind === 'kisi' && s.end <= start).map((s) => draft.slice(s.start, s.end)).filter((n) => n.includes(' ')))];
  const time = async (cmd, args) => {
    const times = [];
    for (let i = 0; i < 15; i++) {
      const t0 = performance.now();
      await call(cmd, args);
      times.push(performance.now() - t0);
    }
    return times;
  };
  out.question = { characters: draft.length - start, known: known.length };
  out.roundTrip = await time('masking_spans', { text: draft.slice(start), known });
  out.trivial = await time('vault_status', {});
  // The same question with its arguments handed over as an object, as the page once did.
  const asObject = async () => {
    const times = [];
    for (let i = 0; i < 15; i++) {
      const t0 = performance.now();
      JSON.parse(await ipc.postMessage({ cmd: 'masking_spans', args: { text: draft.slice(start), known } }));
      times.push(performance.now() - t0);
    }
    return times;
  };
  out.roundTripObject = await asObject();
} catch (e) {
  out.error = String(e && e.message !== undefined ? e.message : e);
}
setTimeout(() => ipc.postMessage({ cmd: 'window:close', args: {} }), 0);
return out;
