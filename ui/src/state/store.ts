// A small observable state holder for the page's controllers. Controllers are plain classes
// (testable without rendering); views subscribe with `useStore`.
import { useLayoutEffect, useState } from 'preact/hooks';

export class Store<S extends object> {
  private listeners = new Set<() => void>();

  constructor(protected state: S) {}

  get(): S {
    return this.state;
  }

  /** Replaces the named fields and tells every subscriber. */
  protected patch(changes: Partial<S>): void {
    this.state = { ...this.state, ...changes };
    for (const listener of [...this.listeners]) listener();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }
}

/** The current state of a store; re-renders the component whenever it changes. */
export function useStore<S extends object>(store: Store<S>): S {
  const [, setTick] = useState(0);
  const rendered = store.get();
  // Subscribed as the view is put on screen, not after the next paint, so a change made by
  // the very first input reaches it at once.
  useLayoutEffect(() => {
    const changed = () => setTick((t) => t + 1);
    const unsubscribe = store.subscribe(changed);
    // A change between this render and the subscription is not missed.
    if (store.get() !== rendered) changed();
    return unsubscribe;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [store]);
  return rendered;
}
