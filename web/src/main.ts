import { storageOpening } from './lib/app/storageOpening';
import { mount } from 'svelte';
import App from './App.svelte';
import { appState } from './lib/app/store.svelte';

const target = document.getElementById('app');
if (!target) throw new Error('missing #app');
// The splash stays until storage is open and the first screen is drawn.
function showFirstScreen(): void {
  document.getElementById('splash')?.classList.add('gone');
  document.documentElement.dataset.booted = 'true';
}
mount(App, { target, props: { onready: showFirstScreen } });
// A start that fails before its first screen must not leave the splash up.
void storageOpening.then((opened) => appState.init(opened)).finally(showFirstScreen);
