#pragma once
// The "System Identification" pages of the Gelvo, Hesta, Kemba and Jarol: what the device says
// about itself (system and site texts, serial numbers, versions, run-up date) and the version of
// its interface. The Hesta, Kemba and Jarol add the contact and site notes as memos; the Gelvo its
// product serial number, the time it was last reset and its serial access level.

#include "devices/ryndo/pages/RyndoValuePage.h"

namespace ovd {

class TGelvoIdentityForm : public TRyndoValuePageOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class THestaIdentityForm : public TRyndoValuePageOf<THestaForm> {
    Q_OBJECT
public:
    THestaIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TKembaIdentityForm : public TRyndoValuePageOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TJarolIdentityForm : public TRyndoValuePageOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
