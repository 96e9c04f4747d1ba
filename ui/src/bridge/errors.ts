/** A failed command: its message is the core's error text, shown verbatim by every screen. */
export class CommandError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'CommandError';
  }
}

/**
 * A call whose answer never came back: the connection to the core broke after the request
 * may have arrived. A storing call carries a request identifier, so it is safe to repeat.
 */
export class ConnectionLost extends CommandError {
  constructor(message: string) {
    super(message);
    this.name = 'ConnectionLost';
  }
}

/** The text form of a failure value: a text stays as it is, anything else is rendered. */
export function failureText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.message;
  if (value === undefined) return 'undefined';
  try {
    const json = JSON.stringify(value);
    return json === undefined ? String(value) : json;
  } catch {
    return String(value);
  }
}

/** The message of anything a command call threw. */
export function errorText(error: unknown): string {
  return failureText(error);
}
