import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { classLinkCode, formatRoute, HashRouter, parseRoute } from './router';

function popped(): Promise<void> {
  return new Promise((resolve) => window.addEventListener('popstate', () => resolve(), { once: true }));
}

describe('route form', () => {
  it.each([
    ['#/', { slug: '', parts: [] }],
    ['#/rodic', { slug: 'rodic', parts: [] }],
    ['#/ucebna/layer:podium=1/layer:analyza=1', { slug: 'ucebna', parts: [{ kind: 'layer', name: 'podium', value: '1' }, { kind: 'layer', name: 'analyza', value: '1' }] }],
    ['#/ucebna/nonsense/layer:diplom=%E2%9C%93', { slug: 'ucebna', parts: [{ kind: 'layer', name: 'diplom', value: '✓' }] }],
    ['', { slug: '', parts: [] }],
    ['#/kolo:cvicenie=zloz-slabiky', { slug: '', parts: [{ kind: 'kolo', name: 'cvicenie', value: 'zloz-slabiky' }] }],
    ['#/%E0%A4%A', { slug: '', parts: [] }],
  ])('%s', (hash, route) => {
    expect(parseRoute(hash)).toEqual(route);
    expect(parseRoute(formatRoute(route))).toEqual(route);
  });

  it('reads the code of a class link', () => {
    expect(classLinkCode('#/?trieda=AB12CD')).toBe('AB12CD');
    expect(classLinkCode('#/rodic?x=1&trieda=AB12-CD34')).toBe('AB12-CD34');
    expect(classLinkCode('#/trieda=AB12CD')).toBeNull();
    expect(classLinkCode('#/?trieda=<b>')).toBeNull();
  });
});

describe('HashRouter parts', () => {
  let router: HashRouter;
  let stop: () => void;

  beforeEach(() => {
    history.replaceState(null, '', '#/ucebna');
    router = new HashRouter(window);
    stop = router.start();
  });
  afterEach(() => stop());

  it('pushes an entry for an opened part and calls the setter with null when the user goes back', async () => {
    const setter = vi.fn();
    const before = history.length;
    router.part('podium', 'layer', '1', setter);
    expect(location.hash).toBe('#/ucebna/layer:podium=1');
    expect(history.length).toBe(before + 1);

    const back = popped();
    history.back();
    await back;
    expect(setter).toHaveBeenCalledExactlyOnceWith(null);
    expect(router.route.parts).toEqual([]);
    expect(location.hash).toBe('#/ucebna');
  });

  it('drops a closed part by stepping back over its own entry', async () => {
    const setter = vi.fn();
    router.part('podium', 'layer', '1', setter);
    const length = history.length;
    const back = popped();
    router.part('podium', 'layer', null, setter);
    expect(router.route.parts).toEqual([]);
    await back;
    expect(location.hash).toBe('#/ucebna');
    expect(history.length).toBe(length); // the entry is still there for Forward, but we stand before it
    expect(setter).not.toHaveBeenCalled();
  });

  it('keeps one entry while a part only changes its value, and several parts side by side', () => {
    const before = history.length;
    router.part('analyza', 'layer', '1', vi.fn());
    router.part('analyza', 'layer', '2', vi.fn());
    router.part('podium', 'layer', '1', vi.fn());
    expect(history.length).toBe(before + 2);
    expect(location.hash).toBe('#/ucebna/layer:analyza=2/layer:podium=1');
  });

  it('does nothing for a falsy value of a part that is not in the route', () => {
    const before = history.length;
    router.part('podium', 'layer', '', vi.fn());
    router.part('podium', 'layer', null, vi.fn());
    expect(history.length).toBe(before);
    expect(location.hash).toBe('#/ucebna');
  });

  it('closes the parts of a screen that is left and forgets them', () => {
    const setter = vi.fn();
    const seen = vi.fn();
    router.subscribe(seen);
    router.part('podium', 'layer', '1', setter);
    router.go('rodic');
    expect(setter).toHaveBeenCalledExactlyOnceWith(null);
    expect(location.hash).toBe('#/rodic');
    expect(seen).toHaveBeenLastCalledWith({ slug: 'rodic', parts: [] });
    router.go('ucebna', { replace: true });
    expect(setter).toHaveBeenCalledOnce();
  });

  it('follows an address typed into the bar', async () => {
    const seen = vi.fn();
    router.subscribe(seen);
    const changed = new Promise((resolve) => window.addEventListener('hashchange', resolve, { once: true }));
    location.hash = '#/rodic';
    await changed;
    expect(seen).toHaveBeenCalledWith({ slug: 'rodic', parts: [] });
  });
});
