// The whole platform API.
#pragma once

#include "platform/commctrl.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "platform/types.h"
#include "platform/user.h"
