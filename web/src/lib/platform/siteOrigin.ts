// The product's web site: the version file lives on it and the download page is one of its pages.
// The host's build passes its settings in (VITE_LUMOR_SITE_ORIGIN, VITE_LUMOR_DOWNLOAD_PAGE), so
// the page and the host's content policy name the same site.

const DEFAULT_SITE_ORIGIN = 'https://lumor.example';
const DEFAULT_DOWNLOAD_PAGE = `${DEFAULT_SITE_ORIGIN}/stiahnut`;

function httpsSetting(value: unknown, pattern: RegExp, fallback: string): string {
  if (typeof value !== 'string') return fallback;
  const trimmed = value.trim().replace(/\/+$/, '');
  return pattern.test(trimmed) ? trimmed : fallback;
}

/** An https origin without a path, for example https://lumor.example. */
export const SITE_ORIGIN = httpsSetting(import.meta.env.VITE_LUMOR_SITE_ORIGIN, /^https:\/\/[^/\s?#]+$/, DEFAULT_SITE_ORIGIN);

/** Where a new installer can be downloaded by hand; the adult panel links to it. */
export const DOWNLOAD_PAGE_URL = httpsSetting(import.meta.env.VITE_LUMOR_DOWNLOAD_PAGE, /^https:\/\/[^/\s?#]+(\/\S*)?$/, DEFAULT_DOWNLOAD_PAGE);
