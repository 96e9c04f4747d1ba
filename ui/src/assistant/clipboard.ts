// Writing the clipboard: in the desktop window through the shell (the desktop's own
// clipboard), in a browser through the page's clipboard API.
import { CommandError, inWindowShell, type Invoke } from '../bridge';

export const COPY_FAILED = 'Panoya kopyalanamadı.';

export async function writeClipboard(invoke: Invoke, text: string): Promise<void> {
  try {
    if (inWindowShell()) {
      await invoke('clipboard:write_text', { text });
      return;
    }
    if (!navigator.clipboard) throw new Error('no clipboard');
    await navigator.clipboard.writeText(text);
  } catch {
    throw new CommandError(COPY_FAILED);
  }
}
