#pragma once

#include <QByteArray>
#include <QList>
#include <QPaintDevice>
#include <QRectF>
#include <QString>

#include <memory>

class QPaintEngine;

// The text of a PDF as Qt's PDF writer makes it, mended where it falls short:
// it draws each font at the pixel size the screen layout rounded it to (11 pt
// at 96 dpi becomes 15 px, so 11.25 pt), and its text layer maps only glyphs
// of characters inside the basic plane (emoji and mathematical letters cannot
// be copied or found). Painting the same pages on a Recorder tells, for each
// text item the writer drew, its characters and its exact size.
namespace RVPdfText {

struct Run {
    QString text;
    double pixelSize = 0; // exact, at the layout's 96 dpi; 0 = unknown
    bool repeated = false; // drawn while a RepeatedText was alive
};

// While one lives (on this thread), the text drawn is the part of a line cut
// at a page's edge whose words belong to the page of its baseline: shown, but
// marked in the PDF as no text of its own, so a search finds each word once.
class RepeatedText
{
public:
    RepeatedText();
    ~RepeatedText();
    RepeatedText(const RepeatedText &) = delete;
    RepeatedText &operator=(const RepeatedText &) = delete;

private:
    bool m_was;
};

// While one lives (on this thread), text drawn whose baseline lies above or
// below band (a page's text area, in the painter's coordinates when made) is
// repeated text: a line cut at the page's edge is drawn whole by the layout,
// its words belong to the page of its baseline.
class TextBand
{
public:
    TextBand(const class QPainter &painter, const QRectF &band);
    ~TextBand();
    TextBand(const TextBand &) = delete;
    TextBand &operator=(const TextBand &) = delete;

private:
    QRectF m_was;
};

// A device that keeps the text items painted on it, in order, and draws nothing.
class Recorder : public QPaintDevice
{
public:
    // Of the same size and resolution as the device the pages went to.
    explicit Recorder(const QPaintDevice &like);
    ~Recorder() override;
    QPaintEngine *paintEngine() const override;
    QList<Run> runs() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<QPaintEngine> m_engine;
    int m_metrics[12] = {};
};

// The PDF with each run's font at its exact size and each glyph of a run that
// the text layer leaves out mapped to its character. Runs are matched to the
// text objects of the pages one for one; when they do not match the PDF is
// returned as it came.
QByteArray mend(const QByteArray &pdf, const QList<Run> &runs);

} // namespace RVPdfText
