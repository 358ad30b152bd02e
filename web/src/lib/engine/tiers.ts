export const TIERS = ['core', 'extended', 'challenge'] as const;

export type Tier = (typeof TIERS)[number];
export type TierOrChoice = Tier | 'choice';

const TIER_NAMES: Record<Tier, string> = {
  core: 'Základ',
  extended: 'Použitie',
  challenge: 'Uvažovanie',
};

export function isTier(value: unknown): value is Tier {
  return (TIERS as readonly unknown[]).includes(value);
}

export function isTierOrChoice(value: unknown): value is TierOrChoice {
  return value === 'choice' || isTier(value);
}

export function tierName(tier: Tier): string {
  return TIER_NAMES[tier];
}

export function tierLabel(tier: TierOrChoice): string {
  return tier === 'choice' ? 'žiak si vyberie' : tierName(tier);
}
