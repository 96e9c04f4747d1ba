// Corrections made in the preview: a value the detector missed is masked from now on (it goes
// into the dictionary), a value it should not have found is never masked again (it goes into
// the vault's exception list). Either way the preview is asked for again, so both columns and
// the mapping table show what the core will now send.
import { sameValue, type MaskingSettingsController, type RuleId } from '../settings/maskingSettings';
import type { SendFlow } from './sendFlow';

/** Longest selection offered for masking: a name, a number or an address, not a paragraph. */
export const MAX_FIX_LENGTH = 200;

export async function maskFromNowOn(masking: MaskingSettingsController, flow: SendFlow, value: string, kind: RuleId): Promise<void> {
  const excepted = masking.get().exceptions.filter((v) => sameValue(v, value));
  for (const v of excepted) await masking.removeException(v);
  await masking.addParty(value, kind);
  await flow.refreshPreview();
}

export async function neverMask(masking: MaskingSettingsController, flow: SendFlow, value: string): Promise<void> {
  // A dictionary name would say "always" while the exception says "never": the user's latest word wins.
  const listed = masking.get().dictionary.filter((item) => sameValue(item.value, value));
  for (const item of listed) await masking.removeParty(item.value);
  await masking.addException(value);
  await flow.refreshPreview();
}

/** The text selected inside `root`, trimmed; none when the selection lies (partly) outside it or is too long. */
export function selectedIn(root: HTMLElement): string | null {
  const selection = root.ownerDocument.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!root.contains(range.startContainer) || !root.contains(range.endContainer)) return null;
  const text = selection.toString().replace(/\s+/g, ' ').trim();
  if (text === '' || text.length > MAX_FIX_LENGTH) return null;
  return text;
}
