import { storageOpening } from './lib/app/storageOpening';
import { mount } from 'svelte';
import App from './App.svelte';
import { appState } from './lib/app/store.svelte';

// The splash stays until storage is open and the first screen is drawn.
function showFirstScreen(): void {
  document.getElementById('splash')?.classList.add('gone');
  document.documentElement.dataset.booted = 'true';
}

function start(): void {
  const target = document.getElementById('app');
  if (!target) throw new Error('missing #app');
  mount(App, { target, props: { onready: showFirstScreen } });
  // A start that fails before its first screen must not leave the splash up.
  void storageOpening.then((opened) => appState.init(opened)).finally(showFirstScreen);
}

// The entry is an async script: it waits neither for the style sheet nor for the splash's first
// paint, only for the page to be parsed.
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();
