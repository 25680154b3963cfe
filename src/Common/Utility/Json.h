#pragma once
// The JSON library in one include: the value classes and the parser.

#include "Common/Utility/JsonArray.h"
#include "Common/Utility/JsonBoolean.h"
#include "Common/Utility/JsonComplex.h"
#include "Common/Utility/JsonFloat.h"
#include "Common/Utility/JsonInteger.h"
#include "Common/Utility/JsonParse.h"
#include "Common/Utility/JsonString.h"
#include "Common/Utility/JsonValue.h"
