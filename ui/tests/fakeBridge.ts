import { CommandError, typedInvoke, type ArgsOf, type CommandName, type Invoke, type ResultOf, type VaultStatus } from '../src/bridge';
import { argsMismatch, resultMismatch } from './contractCheck';

/** A locked password-mode vault's status as the core answers it, with `changes` laid over. */
export function vaultStatus(changes: Partial<VaultStatus> = {}): VaultStatus {
  return {
    exists: true,
    unlocked: false,
    mode: 'password',
    path: '/v/vault.db',
    keyFileError: null,
    unlockWaitSeconds: 0,
    recoveryPhrasePending: false,
    restoreUnverified: false,
    ...changes,
  };
}

/** A command's answer: its declared result (a thrown text becomes a failed command). */
export type Handler<C extends CommandName> = (args: ArgsOf<C>) => ResultOf<C> | Promise<ResultOf<C>>;

/** A pending answer the test completes by hand, to control the order of completions. */
export interface Deferred<T = unknown> {
  resolve(value: T): void;
  reject(text: string): void;
}

const violations: string[] = [];

/**
 * What the fakes of the finished test sent or answered outside the declaration; the tests'
 * setup fails the test on any (the page may swallow the failed call that carries it).
 */
export function takeContractViolations(): string[] {
  return violations.splice(0);
}

/** Answers `value`, or fails the call and the test when the core could never have answered it. */
function checkedResult(command: string, value: unknown): unknown {
  const why = resultMismatch(command, value);
  if (why === null) return value;
  violations.push(`${command} answered ${why}`);
  throw new Error(`the fake core answered ${command} outside its declared result: ${why}`);
}

/**
 * A scriptable stand-in for the core, for delayed answers, orderings and failures: each
 * command answers from its handler (a thrown text becomes a failed command), or stays
 * pending when the handler is `'defer'`. Arguments and answers are checked against the
 * commands' declaration.
 */
export class FakeCore {
  readonly calls: { command: string; args: Record<string, unknown> }[] = [];
  readonly pending: Map<string, Deferred[]> = new Map();
  private handlers = new Map<string, ((args: never) => unknown) | 'defer'>();

  on<C extends CommandName>(command: C, handler: Handler<C> | 'defer'): this {
    this.handlers.set(command, handler);
    return this;
  }

  fail(command: CommandName, text: string): this {
    return this.on(command, () => {
      throw text;
    });
  }

  names(): string[] {
    return this.calls.map((c) => c.command);
  }

  /** Takes the oldest pending call of a command. */
  take<C extends CommandName>(command: C): Deferred<ResultOf<C>> {
    const list = this.pending.get(command);
    const next = list?.shift();
    if (!next) throw new Error(`no pending ${command}`);
    return next;
  }

  /** The untyped call, as a transport makes it. */
  readonly call = async <T,>(command: string, args?: Record<string, unknown>): Promise<T> => {
    const a = args ?? {};
    this.calls.push({ command, args: a });
    const wrongArgs = argsMismatch(command, a);
    if (wrongArgs !== null) violations.push(`${command} was sent ${wrongArgs}`);
    const handler = this.handlers.get(command);
    if (handler === undefined) throw new CommandError(`unexpected command ${command}`);
    if (handler === 'defer') {
      return new Promise<T>((resolve, reject) => {
        const list = this.pending.get(command) ?? [];
        list.push({
          resolve: (v) => {
            try {
              resolve(checkedResult(command, v) as T);
            } catch (wrong) {
              reject(wrong);
            }
          },
          reject: (t) => reject(new CommandError(t)),
        });
        this.pending.set(command, list);
      });
    }
    let value: unknown;
    try {
      value = await (handler as (args: unknown) => unknown)(a);
    } catch (failure) {
      throw new CommandError(typeof failure === 'string' ? failure : String(failure));
    }
    return checkedResult(command, value) as T;
  };

  readonly invoke: Invoke = typedInvoke(this.call);
}

/** Lets every already-settled promise callback run. */
/** A core with an open, empty workspace whose vault locks (a password vault: it stays locked). */
export function lockableWorkspaceCore(): FakeCore {
  let open = true;
  return new FakeCore()
    .on('vault_status', () => vaultStatus({ unlocked: open }))
    .on('vault_lock', () => {
      open = false;
      return null;
    })
    .on('conversation_list', () => [])
    .on('masking_settings_get', () => ({ enabled: true, rules: {}, askBeforeSend: true }))
    .on('dictionary_list', () => [])
    .on('vault_prefs_get', () => ({ autoLockMinutes: 0 }));
}

export async function flush(): Promise<void> {
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 0));
}
