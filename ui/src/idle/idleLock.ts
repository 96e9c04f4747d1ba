// The idle lock: while the workspace is shown and an idle time is chosen, a one-shot timer of
// that length runs; any keyboard, mouse, wheel or touch input starts it afresh, and when it
// fires the vault is locked.

/** Input that counts as activity, listened for on the whole window. */
export const ACTIVITY_EVENTS = ['mousemove', 'mousedown', 'keydown', 'wheel', 'touchstart'] as const;

export const MINUTE_MS = 60_000;

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const globalTimers: Timers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export class IdleLock {
  private minutes = 0;
  private active = false;
  private timer: unknown = null;
  private listening = false;
  private readonly onActivity = () => this.restart();

  constructor(
    private readonly target: EventTarget,
    private readonly onIdle: () => void,
    private readonly timers: Timers = globalTimers,
  ) {}

  /**
   * Sets whether the lock is active (the vault stage is `ready`) and the idle time. A change
   * of either cancels the running countdown; with an active lock and a time above 0 it
   * starts again from the full length.
   */
  configure(active: boolean, minutes: number): void {
    if (active === this.active && minutes === this.minutes) return;
    this.active = active;
    this.minutes = minutes;
    this.stop();
    if (active && minutes > 0) this.start();
  }

  /** Whether a countdown is running. */
  get running(): boolean {
    return this.timer !== null;
  }

  dispose(): void {
    this.active = false;
    this.stop();
  }

  private start(): void {
    for (const name of ACTIVITY_EVENTS) this.target.addEventListener(name, this.onActivity, { passive: true });
    this.listening = true;
    this.arm();
  }

  private stop(): void {
    if (this.timer !== null) this.timers.clearTimeout(this.timer);
    this.timer = null;
    if (this.listening) {
      for (const name of ACTIVITY_EVENTS) this.target.removeEventListener(name, this.onActivity);
      this.listening = false;
    }
  }

  private restart(): void {
    if (!this.listening) return;
    if (this.timer !== null) this.timers.clearTimeout(this.timer);
    this.arm();
  }

  private arm(): void {
    this.timer = this.timers.setTimeout(() => {
      // The listeners stay: should the lock not happen, the next input counts again.
      this.timer = null;
      this.onIdle();
    }, this.minutes * MINUTE_MS);
  }
}
