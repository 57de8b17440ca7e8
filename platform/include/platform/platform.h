// The whole platform API.
#pragma once

#include "platform/commctrl.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/power.h"
#include "platform/ras.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/strings.h"
#include "platform/telephony.h"
#include "platform/types.h"
#include "platform/user.h"
#include "platform/winsock.h"
