// Hash routes "#/<slug>/<kind>:<name>=<value>…": a screen and the parts of it (overlays, a
// running round) that the browser's back button should close.

export interface RoutePart {
  name: string;
  kind: string;
  value: string;
}

export interface Route {
  slug: string;
  parts: RoutePart[];
}

export type PartSetter = (value: string | null) => void;

const PART_FORM = /^([a-z0-9-]+):([a-z0-9-]+)=(.*)$/i;
const CLASS_LINK = /(?:^|[?&])trieda=([A-Za-z0-9-]{4,16})(?:&|$)/;

export function parseRoute(hash: string): Route {
  const [path] = hash.replace(/^#\/?/, '').split('?');
  const segments = path.split('/');
  // Slugs never hold a colon, so the home's parts may follow "#/" directly.
  const slug = segments[0] && !PART_FORM.test(segments[0]) ? segments.shift()! : '';
  const parts: RoutePart[] = [];
  for (const segment of segments) {
    const match = PART_FORM.exec(segment);
    if (!match) continue;
    try {
      parts.push({ kind: match[1], name: match[2], value: decodeURIComponent(match[3]) });
    } catch {
      // a malformed escape drops only that part
    }
  }
  try {
    return { slug: decodeURIComponent(slug), parts };
  } catch {
    return { slug: '', parts };
  }
}

export function formatRoute(route: Route): string {
  const parts = route.parts.map((p) => `${p.kind}:${p.name}=${encodeURIComponent(p.value)}`);
  return `#/${[encodeURIComponent(route.slug), ...parts].filter(Boolean).join('/')}`;
}

/** The code of a class invitation link ("trieda=" in the hash's query), or null. */
export function classLinkCode(hash: string): string | null {
  const query = hash.split('?')[1];
  return query ? (CLASS_LINK.exec(query)?.[1] ?? null) : null;
}

function sameRoute(a: Route, b: Route): boolean {
  return formatRoute(a) === formatRoute(b);
}

interface PartEntry {
  kind: string;
  setter: PartSetter;
}

// Marks a history entry as pushed for a part, so closing that part can go back over it.
interface PartState {
  lumorPart: string;
}

export class HashRouter {
  private current: Route;
  private readonly registered = new Map<string, PartEntry>();
  private readonly listeners = new Set<(route: Route) => void>();

  constructor(private readonly win: Window) {
    this.current = parseRoute(win.location.hash);
  }

  get route(): Route {
    return this.current;
  }

  /** Follows the browser's back and forward and typed addresses; returns the stop function. */
  start(): () => void {
    const follow = (): void => this.apply(parseRoute(this.win.location.hash));
    this.win.addEventListener('popstate', follow);
    this.win.addEventListener('hashchange', follow);
    follow();
    return () => {
      this.win.removeEventListener('popstate', follow);
      this.win.removeEventListener('hashchange', follow);
    };
  }

  subscribe(listener: (route: Route) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Opens a screen (its parts dropped); `replace` keeps the history from growing. */
  go(slug: string, { replace = false } = {}): void {
    const next: Route = { slug, parts: [] };
    if (sameRoute(next, this.current)) return;
    this.write(next, replace, null);
  }

  /**
   * Registers a part of the current screen. A truthy value puts it into the route (a new history
   * entry when it was not there); a falsy one drops it. When the route loses the part (the user
   * went back), the setter is called with null.
   */
  part(name: string, kind: string, value: string | null | undefined | false, setter: PartSetter): void {
    this.registered.set(name, { kind, setter });
    const present = this.current.parts.find((p) => p.name === name);
    if (value) {
      if (present?.value === value && present.kind === kind) return;
      const parts = present
        ? this.current.parts.map((p) => (p.name === name ? { name, kind, value } : p))
        : [...this.current.parts, { name, kind, value }];
      // A changed value replaces the entry and keeps its mark; a new part gets an entry of its own.
      if (present) this.write({ slug: this.current.slug, parts }, true, this.win.history.state as PartState | null);
      else this.write({ slug: this.current.slug, parts }, false, { lumorPart: name });
      return;
    }
    if (!present) return;
    const without: Route = { slug: this.current.slug, parts: this.current.parts.filter((p) => p.name !== name) };
    const top = this.win.history.state as PartState | null;
    if (top?.lumorPart === name) {
      // The part opened this history entry: step back over it so Back does not land on a
      // twin of the page. The popstate that follows finds the route already current.
      this.current = without;
      this.win.history.back();
      this.notify();
    } else {
      this.write(without, true, top);
    }
  }

  private write(next: Route, replace: boolean, state: PartState | null): void {
    const url = formatRoute(next);
    if (replace) this.win.history.replaceState(state, '', url);
    else this.win.history.pushState(state, '', url);
    this.apply(next);
  }

  private apply(next: Route): void {
    if (sameRoute(next, this.current)) return;
    const previous = this.current;
    this.current = next;
    for (const [name, entry] of [...this.registered]) {
      const had = previous.parts.some((p) => p.name === name);
      if (had && !next.parts.some((p) => p.name === name)) entry.setter(null);
    }
    // Parts belong to their screen; a new screen registers its own.
    if (next.slug !== previous.slug) this.registered.clear();
    this.notify();
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener(this.current);
  }
}

export const router = new HashRouter(window);
