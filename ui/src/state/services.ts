// How views reach the controllers that live for the page's whole life. Each feature names
// its own controllers with a `ServiceKey` and offers a hook for them; the page's root
// builds the controllers once and hands them down with `ServicesProvider`. So a view
// depends on the feature that owns a controller, never on the root that made it.
import { createContext, h, type ComponentChildren } from 'preact';
import { useContext } from 'preact/hooks';
import type { Invoke } from '../bridge';

/** The name of one service; `T` is the type of what it names. */
export interface ServiceKey<T> {
  readonly name: string;
  /** Carries the type only; never set. */
  readonly type?: T;
}

export function serviceKey<T>(name: string): ServiceKey<T> {
  return { name };
}

/** The services in force below a provider, by key. */
export type ServiceMap = ReadonlyMap<ServiceKey<unknown>, unknown>;

/** A list of keys with their services, each pair checked for type. */
export function services(...pairs: ServiceEntry[]): ServiceMap {
  return new Map(pairs.map(({ key, value }) => [key, value]));
}

export interface ServiceEntry {
  key: ServiceKey<unknown>;
  value: unknown;
}

export function provide<T>(key: ServiceKey<T>, value: T): ServiceEntry {
  return { key, value };
}

const ServicesContext = createContext<ServiceMap | null>(null);

export function ServicesProvider({ value, children }: { value: ServiceMap; children?: ComponentChildren }) {
  return h(ServicesContext.Provider, { value }, children);
}

/** The service named by `key`; a view outside the page's root, or a key never provided, is a programming error. */
export function useService<T>(key: ServiceKey<T>): T {
  const map = useContext(ServicesContext);
  if (!map) throw new Error('useService outside the page root');
  if (!map.has(key)) throw new Error(`service not provided: ${key.name}`);
  return map.get(key) as T;
}

/** The command caller every controller and view shares. */
export const INVOKE = serviceKey<Invoke>('invoke');

export function useInvoke(): Invoke {
  return useService(INVOKE);
}
