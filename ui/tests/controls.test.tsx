import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Button, Dialog, Switch } from '../src/controls';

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
  it.each(['primary', 'secondary', 'ghost', 'cloud', 'danger'] as const)('%s variant', (variant) => {
    render(<Button variant={variant}>Tamam</Button>);
    const button = screen.getByRole('button', { name: 'Tamam' });
    expect(button.className).toContain(`btn--${variant}`);
    expect(button.getAttribute('type')).toBe('button');
  });
});
