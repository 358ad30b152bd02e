export const AGE_GROUPS = ['najmensi', 'predskolaci', 'cyklus1', 'cyklus2', 'cyklus3'] as const;

export type AgeGroup = (typeof AGE_GROUPS)[number];

export const AGE_GROUP_INFO: Record<AgeGroup, { title: string; short: string }> = {
  najmensi: { title: '3–4 roky', short: '3–4' },
  predskolaci: { title: 'Predškoláci', short: 'MŠ' },
  cyklus1: { title: '1.–3. ročník', short: '1.–3.' },
  cyklus2: { title: '4.–5. ročník', short: '4.–5.' },
  cyklus3: { title: '6.–9. ročník', short: '6.–9.' },
};

export function isAgeGroup(value: unknown): value is AgeGroup {
  return (AGE_GROUPS as readonly unknown[]).includes(value);
}
