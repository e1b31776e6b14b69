#include "fbsetupdlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

class TestFbSetupDlg : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void layout();
    void buttons_data();
    void buttons();
    void choicesAreNotKept();
    void titleIsTranslated();
};

void TestFbSetupDlg::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::newRow("layout") << "verticalLayout"
                            << "QVBoxLayout";
    QTest::newRow("tabs") << "tabWidget"
                          << "QTabWidget";
    QTest::newRow("first tab") << "tab"
                               << "QWidget";
    QTest::newRow("second tab") << "tab_2"
                                << "QWidget";
    QTest::newRow("form of the first tab") << "formLayout"
                                           << "QFormLayout";
    QTest::newRow("font label") << "label"
                                << "QLabel";
    QTest::newRow("font") << "fontComboBox"
                          << "QFontComboBox";
    QTest::newRow("style label") << "label_2"
                                 << "QLabel";
    QTest::newRow("style") << "comboBox"
                           << "QComboBox";
    QTest::newRow("buttons") << "buttonBox"
                             << "QDialogButtonBox";
}

void TestFbSetupDlg::form()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    FbSetupDlg dlg;
    QObject *object = dlg.findChild<QObject *>(name);
    QVERIFY2(object, qPrintable(name));
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
}

void TestFbSetupDlg::layout()
{
    FbSetupDlg dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("FbSetup"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(dlg.size(), QSize(400, 300));
    auto tabs = dlg.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Tab 1"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Tab 2"));
    QVERIFY(tabs->widget(1)->children().isEmpty() || !tabs->widget(1)->layout());
    auto form = dlg.findChild<QFormLayout *>(QStringLiteral("formLayout"));
    QCOMPARE(form->rowCount(), 2);
    auto label = qobject_cast<QLabel *>(form->itemAt(0, QFormLayout::LabelRole)->widget());
    QCOMPARE(label->text(), QStringLiteral("Default font:"));
    QVERIFY(qobject_cast<QFontComboBox *>(form->itemAt(0, QFormLayout::FieldRole)->widget()));
    label = qobject_cast<QLabel *>(form->itemAt(1, QFormLayout::LabelRole)->widget());
    QCOMPARE(label->text(), QStringLiteral("Style file name:"));
    auto style = qobject_cast<QComboBox *>(form->itemAt(1, QFormLayout::FieldRole)->widget());
    QVERIFY(style);
    QVERIFY(style->isEditable());
    QCOMPARE(style->count(), 0);
    auto box = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QCOMPARE(box->orientation(), Qt::Horizontal);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(dlg.layout()->indexOf(tabs), 0);
    QCOMPARE(dlg.layout()->indexOf(box), 1);
}

void TestFbSetupDlg::buttons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("OK accepts") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted);
    QTest::newRow("Cancel rejects") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected);
}

void TestFbSetupDlg::buttons()
{
    QFETCH(int, button);
    QFETCH(int, result);
    FbSetupDlg dlg;
    dlg.setResult(-1);
    dlg.show();
    auto box = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QTest::mouseClick(box->button(QDialogButtonBox::StandardButton(button)), Qt::LeftButton);
    QCOMPARE(dlg.result(), result);
    QVERIFY(!dlg.isVisible());
}

void TestFbSetupDlg::choicesAreNotKept()
{
    QString defaultFont;
    {
        FbSetupDlg dlg;
        auto font = dlg.findChild<QFontComboBox *>(QStringLiteral("fontComboBox"));
        defaultFont = font->currentFont().family();
        if (font->count() > 1)
            font->setCurrentIndex(font->currentIndex() == 0 ? 1 : 0);
        auto style = dlg.findChild<QComboBox *>(QStringLiteral("comboBox"));
        style->setEditText(QStringLiteral("book.css"));
        dlg.accept();
    }
    FbSetupDlg again;
    QCOMPARE(again.findChild<QFontComboBox *>(QStringLiteral("fontComboBox"))
                     ->currentFont()
                     .family(),
             defaultFont);
    QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("comboBox"))->currentText(), QString());
}

void TestFbSetupDlg::titleIsTranslated()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("ru"), QStringLiteral(":ts")));
    QCoreApplication::installTranslator(&translator);
    FbSetupDlg dlg;
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Настройки"));
}

QTEST_MAIN(TestFbSetupDlg)
#include "tst_fbsetupdlg.moc"
