#pragma once

// The program clock: a monotonic reading with an arbitrary origin, fixed for the
// process. Callers only take differences or compare readings. Any thread.
double clockMicroseconds();
double clockSeconds();
