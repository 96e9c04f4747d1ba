import { CommandError, typedInvoke, type Invoke, type VaultStatus } from '../src/bridge';

/** A locked password-mode vault's status as the core answers it, with `changes` laid over. */
export function vaultStatus(changes: Partial<VaultStatus> = {}): VaultStatus {
  return {
    exists: true,
    unlocked: false,
    mode: 'password',
    path: '/v/vault.db',
    keyFileError: null,
    unlockWaitSeconds: 0,
    ...changes,
  };
}

export type Handler = (args: Record<string, unknown>) => unknown;

/** A pending answer the test completes by hand, to control the order of completions. */
export interface Deferred {
  resolve(value: unknown): void;
  reject(text: string): void;
}

/**
 * A scriptable stand-in for the core: each command answers from its handler (a thrown text
 * becomes a failed command), or stays pending when the handler is `'defer'`.
 */
export class FakeCore {
  readonly calls: { command: string; args: Record<string, unknown> }[] = [];
  readonly pending: Map<string, Deferred[]> = new Map();
  private handlers = new Map<string, Handler | 'defer'>();

  on(command: string, handler: Handler | 'defer'): this {
    this.handlers.set(command, handler);
    return this;
  }

  fail(command: string, text: string): this {
    return this.on(command, () => {
      throw text;
    });
  }

  names(): string[] {
    return this.calls.map((c) => c.command);
  }

  /** Takes the oldest pending call of a command. */
  take(command: string): Deferred {
    const list = this.pending.get(command);
    const next = list?.shift();
    if (!next) throw new Error(`no pending ${command}`);
    return next;
  }

  /** The untyped call, as a transport makes it. */
  readonly call = async <T,>(command: string, args?: Record<string, unknown>): Promise<T> => {
    const a = args ?? {};
    this.calls.push({ command, args: a });
    const handler = this.handlers.get(command);
    if (handler === undefined) throw new CommandError(`unexpected command ${command}`);
    if (handler === 'defer') {
      return new Promise<T>((resolve, reject) => {
        const list = this.pending.get(command) ?? [];
        list.push({ resolve: (v) => resolve(v as T), reject: (t) => reject(new CommandError(t)) });
        this.pending.set(command, list);
      });
    }
    try {
      return (await handler(a)) as T;
    } catch (failure) {
      throw new CommandError(typeof failure === 'string' ? failure : String(failure));
    }
  };

  readonly invoke: Invoke = typedInvoke(this.call);
}

/** Lets every already-settled promise callback run. */
export async function flush(): Promise<void> {
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 0));
}
