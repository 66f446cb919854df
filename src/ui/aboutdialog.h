#pragma once

#include <QDialog>

namespace vocalia {

// The product picture on white with an OK button, held at one size.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);
};

} // namespace vocalia
