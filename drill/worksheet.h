#pragma once

#include "sheet.h"

namespace Worksheet = Sheet;
