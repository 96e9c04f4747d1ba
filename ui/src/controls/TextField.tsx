import type { JSX, Ref } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';

export interface TextFieldProps extends Omit<JSX.InputHTMLAttributes<HTMLInputElement>, 'onInput' | 'ref' | 'value'> {
  value?: string;
  /** Every change of the text. */
  onValue?: (value: string) => void;
  /** Enter in the field (the key does nothing else). */
  onEnter?: () => void;
  /** Escape in the field; it goes no further, so a panel around the field stays open. */
  onEscape?: () => void;
  /** Takes the focus before the first paint, so a key pressed at once reaches the field. */
  focusOnMount?: boolean;
  /** Selects the text when the field takes the focus on mount. */
  selectOnMount?: boolean;
  inputRef?: Ref<HTMLInputElement>;
}

/** The page's one-line text field: the shared look, Enter to submit and Escape to leave. */
export function TextField({
  value,
  onValue,
  onEnter,
  onEscape,
  focusOnMount = false,
  selectOnMount = false,
  inputRef,
  class: cls,
  onKeyDown,
  ...rest
}: TextFieldProps) {
  const own = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    if (!focusOnMount) return;
    own.current?.focus();
    if (selectOnMount) own.current?.select();
  }, []);
  const setRef = (el: HTMLInputElement | null) => {
    own.current = el;
    if (typeof inputRef === 'function') inputRef(el);
    else if (inputRef) inputRef.current = el;
  };
  return (
    <input
      ref={setRef}
      type="text"
      class={`field${cls ? ` ${cls}` : ''}`}
      value={value}
      onInput={onValue ? (e) => onValue(e.currentTarget.value) : undefined}
      onKeyDown={(e) => {
        // An Enter that ends an input method's composition only confirms the composed text.
        if (e.key === 'Enter' && onEnter && !e.isComposing) {
          e.preventDefault();
          onEnter();
        } else if (e.key === 'Escape' && onEscape) {
          e.preventDefault();
          e.stopPropagation();
          onEscape();
        }
        onKeyDown?.(e);
      }}
      {...rest}
    />
  );
}
