#pragma once

// The connections' older home; callers move to DataConnections.
#include "data/DataConnections.h"

using frmDAT = DataConnections;
