// Steps of a sky tipping run that both variants share.
#pragma once

// The per-run results reset, the parameter blocks copied, air masses from the angle list.
void BeginSkyTipRun();
// Whether the two sides of a bilateral angle agree (RJ temperatures, K).
bool BilateralSidesAgree(float t1, float t2);
