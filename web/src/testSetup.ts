// Unit tests never reach the network: a test that wants an answer stubs fetch itself.
globalThis.fetch = async () => {
  throw new TypeError('no network in unit tests');
};
