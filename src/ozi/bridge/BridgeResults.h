#pragma once
// Results of the bridge's functions that say more than success (0) or failure (negative).

// oziSendMMstring: the sentence went out, and a moving-map client was turned away because
// the most clients were already connected. Returned once a process, at the first such client.
constexpr int movingMapClientsFull = 2;
