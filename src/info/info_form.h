#pragma once
// The codec information dialog: one listed film's codec, whether its driver
// is installed, its version, its home page, and the film's audio and frames.
#include "platform/front/form.h"
#include "platform/front/widgets.h"

class TInfoFrm : public platform::Form {
public:
    TInfoFrm();
    ~TInfoFrm() override;

    platform::Label FilLBL{this};
    platform::Bevel Bevel1{this};
    platform::Label Label1{this};
    platform::Label CodecLBL{this};
    platform::Label Label2{this};
    platform::Label CodecStatLBL{this};
    platform::Label Label3{this};
    platform::Label CodecVerLBL{this};
    platform::Label Label4{this};
    platform::Label CodecWWWLBL{this};
    platform::Bevel Bevel2{this};
    platform::Button OkBtn{this};
    platform::Bevel Bevel3{this};
    platform::GroupBox GroupBox1{this};
    platform::Label Label5{&GroupBox1};
    platform::Label LjudStreams{&GroupBox1};
    platform::Label Label6{&GroupBox1};
    platform::Label AVIFrames{&GroupBox1};
    platform::Label Label7{&GroupBox1};
    platform::Label LjudCodec{&GroupBox1};

    void OkBtnClick();
    void CodecWWWLBLClick();
};

// The one codec dialog, reachable from everywhere.
extern TInfoFrm* InfoFrm;
