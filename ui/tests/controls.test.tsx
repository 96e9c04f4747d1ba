import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Button, Dialog, FormRow, IconButton, IconCross, SearchField, SectionHeading, Switch, TextField, useEscape } from '../src/controls';

afterEach(cleanup);

describe('Dialog', () => {
  it('is a modal dialog labelled by its heading; Escape and the backdrop close it', () => {
    const onClose = vi.fn();
    render(
      <Dialog width={440} heading="Sohbet silinsin mi?" onClose={onClose}>
        <p>metin</p>
      </Dialog>,
    );
    const dialog = screen.getByRole('dialog', { name: 'Sohbet silinsin mi?' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(dialog.style.width).toBe('440px');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Kapat' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('Escape does nothing once the dialog is gone', () => {
    const onClose = vi.fn();
    function Host() {
      const [open, setOpen] = useState(true);
      return open ? (
        <Dialog
          width={300}
          heading="Başlık"
          onClose={() => {
            onClose();
            setOpen(false);
          }}
        >
          x
        </Dialog>
      ) : null;
    }
    render(<Host />);
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('Switch', () => {
  it('announces its state and reports the opposite on click', () => {
    const onChange = vi.fn();
    render(<Switch checked={false} label="Ek ana parola" onChange={onChange} />);
    const sw = screen.getByRole('switch', { name: 'Ek ana parola' });
    expect(sw.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(sw);
    expect(onChange).toHaveBeenCalledWith(true);
  });

  it('takes no clicks when disabled', () => {
    const onChange = vi.fn();
    render(<Switch checked label="Kural" disabled onChange={onChange} />);
    fireEvent.click(screen.getByRole('switch', { name: 'Kural' }));
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe('Button', () => {
  it.each(['primary', 'secondary', 'ghost', 'cloud', 'danger', 'main', 'text', 'dashed', 'outline'] as const)('%s variant', (variant) => {
    render(<Button variant={variant}>Tamam</Button>);
    const button = screen.getByRole('button', { name: 'Tamam' });
    expect(button.className).toContain(`btn--${variant}`);
    expect(button.getAttribute('type')).toBe('button');
  });
});

describe('IconButton', () => {
  it('is named by its label alone, the icon hidden', () => {
    const onClick = vi.fn();
    render(<IconButton label="Ayşe adını sözlükten çıkar" icon={<IconCross />} onClick={onClick} />);
    const button = screen.getByRole('button', { name: 'Ayşe adını sözlükten çıkar' });
    expect(button.textContent).toBe('');
    expect(button.getAttribute('type')).toBe('button');
    expect(button.querySelector('svg')?.getAttribute('aria-hidden')).toBe('true');
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});

describe('SearchField', () => {
  it('is a search box named by its label that reports every change', () => {
    const onValue = vi.fn();
    render(<SearchField label="Sohbetlerde ara" value="" onValue={onValue} />);
    const field = screen.getByRole('searchbox', { name: 'Sohbetlerde ara' }) as HTMLInputElement;
    expect(field.placeholder).toBe('Sohbetlerde ara');
    fireEvent.input(field, { target: { value: 'kira' } });
    expect(onValue).toHaveBeenCalledWith('kira');
  });
});

describe('SectionHeading', () => {
  it('shows the section error as an alert under the heading, and nothing without one', () => {
    const { rerender } = render(<SectionHeading id="s" title="Gizlilik" error={null} />);
    expect(screen.getByRole('heading', { name: 'Gizlilik' })).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    rerender(<SectionHeading id="s" title="Gizlilik" error="Kasa kilitli." />);
    expect(screen.getByRole('alert').textContent).toBe('Kasa kilitli.');
  });
});

describe('TextField', () => {
  function Panel({ onClose, ...handlers }: { onClose: () => void; onEnter?: () => void; onEscape?: () => void }) {
    useEscape(onClose);
    const [text, setText] = useState('');
    return (
      <FormRow label="Ad" hint="Enter ekler">
        <TextField value={text} onValue={setText} focusOnMount {...handlers} />
      </FormRow>
    );
  }

  it('is focused at once, labelled by its row, and Enter submits without reaching the panel', () => {
    const onEnter = vi.fn();
    const onClose = vi.fn();
    render(<Panel onClose={onClose} onEnter={onEnter} />);
    const field = screen.getByRole('textbox', { name: 'Ad' }) as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    fireEvent.input(field, { target: { value: 'Ayşe' } });
    expect(field.value).toBe('Ayşe');
    fireEvent.keyDown(field, { key: 'a' });
    expect(onEnter).not.toHaveBeenCalled();
    expect(fireEvent.keyDown(field, { key: 'Enter' })).toBe(false);
    expect(onEnter).toHaveBeenCalledTimes(1);
    // Without an Escape handler the panel around the field closes as usual.
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('Escape with a handler leaves the field and keeps the panel open', () => {
    const onEscape = vi.fn();
    const onClose = vi.fn();
    render(<Panel onClose={onClose} onEscape={onEscape} />);
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Ad' }), { key: 'Escape' });
    expect(onEscape).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();
  });
});
