#pragma once
// SimpleError (one case, `error`, carrying a message) lives with the library's other error
// types; this header names it for callers that need only it.

#include "tolvane/system/ErrorTypes.hpp"
