export const greeting = "Dobrý deň";
