#pragma once
// EasyError (a message, an underlying error with a context text, or `eins`/`zwei`) lives with
// the library's other error types; this header names it for callers that need only it.

#include "tolvane/system/ErrorTypes.hpp"
