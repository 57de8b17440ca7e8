// Resource numbers of the set-up library.
#ifndef NORVSETUP_RESOURCE_H
#define NORVSETUP_RESOURCE_H

#define IDD_LICENCE 103
#define IDR_LICENCE_TEXT 101
#define IDC_LICENCE_ACCEPT 1
#define IDC_LICENCE_DECLINE 2
#define IDC_LICENCE_TEXT 1000

#endif
