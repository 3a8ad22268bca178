#pragma once
// The widgets a page or a kind names in its header, declared once: a header that holds pointers to
// them includes this in place of declarations of its own.

class QBoxLayout;
class QChart;
class QChartView;
class QFrame;
class QGraphicsSimpleTextItem;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QRadioButton;
class QTimer;
class QValueAxis;
class QVBoxLayout;
class QWidget;

namespace ovd {

class TLedSpeedButtonState;
class TMeter;
class TOurComboBox;
class TOurSpeedButton;

}  // namespace ovd
