#pragma once

#include <QDialog>

namespace vocalia {

// The product picture on white with an OK button, held at one size.
class FrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit FrmAbout(QWidget *parent = nullptr);
};

} // namespace vocalia
