// Property tests of the readers: a valid value changed in one or two places, at any depth.

import fc from 'fast-check';

type Path = (string | number)[];
type Change = { kind: 'replace'; value: unknown } | { kind: 'drop' } | { kind: 'add'; name: string; value: unknown };

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function pathsOf(value: unknown, path: Path = []): Path[] {
  const inside = Array.isArray(value) ? value.map((child, i) => pathsOf(child, [...path, i])) : [];
  if (isRecord(value)) for (const [key, child] of Object.entries(value)) inside.push(pathsOf(child, [...path, key]));
  return [path, ...inside.flat()];
}

function changed(value: unknown, path: Path, change: Change): unknown {
  if (path.length === 0) {
    if (change.kind === 'replace') return change.value;
    return change.kind === 'add' && isRecord(value) ? { ...value, [change.name]: change.value } : value;
  }
  const [step, ...rest] = path;
  const container = (Array.isArray(value) ? [...value] : { ...(value as object) }) as Record<string | number, unknown>;
  if (rest.length === 0 && change.kind === 'drop') {
    if (Array.isArray(container)) container.splice(step as number, 1);
    else delete container[step];
    return container;
  }
  container[step] = changed(container[step], rest, change);
  return container;
}

/**
 * `value`, or `value` with one or two of its parts replaced by `other`, dropped, or joined by a
 * field named from `names`.
 */
export function variantsOf(
  value: unknown,
  other: fc.Arbitrary<unknown>,
  names: readonly string[],
): fc.Arbitrary<unknown> {
  const change: fc.Arbitrary<Change> = fc.oneof(
    other.map((v) => ({ kind: 'replace', value: v }) as const),
    fc.constant({ kind: 'drop' } as const),
    fc.tuple(fc.constantFrom(...names), other).map(([name, v]) => ({ kind: 'add', name, value: v }) as const),
  );
  const changeOf = (base: unknown) =>
    fc.tuple(fc.constantFrom(...pathsOf(base)), change).map(([path, c]) => changed(base, path, c));
  return fc.oneof(fc.constant(value), changeOf(value), changeOf(value).chain(changeOf));
}
