// The album archive engine: format, reader and writer.
#pragma once

#include "engine/format.h"
#include "engine/progress.h"
#include "engine/reader.h"
#include "engine/writer.h"
