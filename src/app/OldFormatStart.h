#pragma once

#include <QString>
#include <functional>

class QProgressDialog;

// At start-up, a shop file in the older (Jet) format is offered for
// conversion once: "BPDATA.MDB was written in an older database format..."
// Yes converts it (keeping the original as BPDATA.MDB.jet) behind a progress
// window that can cancel; No, a cancel or a failure leave the file as it is,
// and the opening that follows refuses it as before. True when converted.
bool OfferOldFormatConversion(const QString& databasePath);

// The question, with the file's own name.
QString OldFormatQuestion(const QString& fileName);

// Tests look at the progress window while the conversion runs (to cancel it);
// called at each step with the window. Empty: nothing is called.
void setOldFormatProgressWatch(std::function<void(QProgressDialog&)> watch);
