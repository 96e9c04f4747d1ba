// Searching conversations in the vault: the core folds and searches titles and message
// texts (the page never holds every message), and answers the matching conversations,
// newest first, each with a few words around its first hit.
import { useEffect, useState } from 'preact/hooks';
import { errorText, type Invoke } from '../bridge';
import type { SearchHit } from '../bridge';

export type { SearchHit, SearchSnippet } from '../bridge';

/** How long typing must pause before the core is asked. */
export const SEARCH_DELAY_MS = 200;

export interface SearchState {
  /** The answer for the latest query asked, or null before the first answer (or with no query). */
  hits: SearchHit[] | null;
  error: string | null;
}

/**
 * Asks the core for `query` once typing pauses, and again when `list` changes (a message
 * sent or a conversation renamed may change the answer). Answers for an older query are
 * dropped; the last answer stays shown until the next one arrives.
 */
export function useConversationSearch(invoke: Invoke, query: string, list: unknown): SearchState {
  const [state, setState] = useState<SearchState>({ hits: null, error: null });
  const trimmed = query.trim();
  useEffect(() => {
    if (trimmed === '') {
      setState({ hits: null, error: null });
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      invoke('conversation_search', { query: trimmed }).then(
        (hits) => {
          if (current) setState({ hits, error: null });
        },
        (failure) => {
          if (current) setState((before) => ({ hits: before.hits, error: errorText(failure) }));
        },
      );
    }, SEARCH_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [invoke, trimmed, list]);
  return trimmed === '' ? { hits: null, error: null } : state;
}
