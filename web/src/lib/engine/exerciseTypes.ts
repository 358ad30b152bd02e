// What the catalogue and the task generators both speak of.

export type ExerciseKind =
  | 'pocitanie'
  | 'porovnanie'
  | 'prve-pismeno'
  | 'slabiky'
  | 'scitanie'
  | 'odcitanie'
  | 'nasobenie'
  | 'delenie'
  | 'percenta'
  | 'rovnica';

export interface ExerciseParams {
  /** Largest number a task may use or produce. */
  max?: number;
}
