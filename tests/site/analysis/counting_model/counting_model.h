/* What the counting model library records, read by the tests through dlsym
 * beside the five entry points. */
#ifndef COUNTING_MODEL_H
#define COUNTING_MODEL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CountingLayer {
    long trials;   /* UserDefinedModel calls */
    long accepts;  /* iteration(trial, accepted, 1) */
    long discards; /* iteration(trial, accepted, 0) */
    int cleaned;
} CountingLayer;

/* Forgets every layer; the nan_at-th UserDefinedModel call from now on
 * (1 the next) returns NaN, 0 none. */
typedef void (*CountingResetFn)(long nan_at);
typedef long (*CountingLayersFn)(void);
typedef CountingLayer (*CountingLayerFn)(long index);
/* Calls that touched the records of a layer already cleaned. */
typedef long (*CountingCallsAfterCleanFn)(void);

#ifdef __cplusplus
}
#endif

#endif
