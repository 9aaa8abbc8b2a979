#pragma once
// The one export macro of the project. Everything is built with hidden
// visibility; a function or class marked CORVANE_EXPORT leaves its shared
// library. Exported C functions are declared inside CORVANE_EXTERN_C blocks.
#define CORVANE_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define CORVANE_EXTERN_C_BEGIN extern "C" {
#define CORVANE_EXTERN_C_END }
#else
#define CORVANE_EXTERN_C_BEGIN
#define CORVANE_EXTERN_C_END
#endif
