/*
 * Lays out a document on a thread of its own, then paints the requested pages into images there.
 * The renderer and the thread share one Shared block, held by a shared_ptr, so it outlives
 * whichever side ends first: want() queues page numbers and wakes the thread; the thread paints
 * one page at a time, appends it to done and posts a single queued collect(), which moves the
 * images into m_images and emits pageReady. The destructor only sets stop and clears receiver, and
 * the thread sees stop at its next wait.
 */
#include "platform/richview/RVPageRenderer.h"

#include "platform/richview/RVBackgroundWork.h"
#include "platform/richview/RVPagedText.h"

#include <QPainter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

// Every field is read and written only with the mutex held; the condition variable wakes the
// thread when pages are wanted or stop is set.
struct RVPageRenderer::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    // All below under the mutex.
    bool stop = false;
    RVPageRenderer *receiver = nullptr; // cleared by the renderer as it goes
    // Set by post() and cleared by collect(), so a burst of finished pages causes one queued call,
    // not one per page.
    bool posted = false;
    // Pages still to paint, most wanted first; the thread takes from the front.
    QList<int> wanted;
    double scale = 1;
    int count = 0;
    QSizeF pageSize;
    struct Painted {
        QImage image;
        double scale = 1;
    };
    // Finished images not yet collected, each with the scale it was painted at.
    QList<std::pair<int, Painted>> done;
    // The page being painted, and at what scale; 0 when none.
    int painting = 0;
    // Pages count from 1, so 0 in painting means no page is being painted.
    double paintingScale = 0;

    // Whether page comes at scale without being asked again (mutex held).
    bool coming(int page, double at) const
    {
        // Lets want() skip a page that is being painted, or is finished, at the same scale; at
        // another scale it is painted again.
        if (painting == page && paintingScale == at)
            return true;
        return std::any_of(done.cbegin(), done.cend(), [&](const auto &d) { return d.first == page && d.second.scale == at; });
    }

    // Tells the renderer on its thread that something came (mutex held).
    void post()
    {
        // No receiver after the destructor ran, so nothing is posted to a gone object.
        if (!receiver || posted)
            return;
        posted = true;
        // Queued to the renderer itself: dropped by Qt if it is gone by then.
        QMetaObject::invokeMethod(receiver, [r = receiver] { r->collect(); }, Qt::QueuedConnection);
    }
};

namespace {
// Counts threads that have not ended, including those of destroyed renderers; raised before the
// thread starts and lowered by Ended on every return path.
std::atomic_int g_running{0};

QImage paintPage(const RVPagedText &text, int page, double scale)
{
    // The image is rounded up and kept at least 1x1: a 794 x 1123 page at scale 0.5 gives 397 x
    // 561.5, so a 397 x 562 image.
    const QSizeF size = text.pageSizePx() * scale;
    QImage image(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    text.paintPage(painter, page);
    return image;
}
} // namespace

RVPageRenderer::RVPageRenderer(const RVDocument &doc, const QList<QImage> &bulletImages, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = this;
    ++g_running;
    // doc and bulletImages are captured by value, so the thread works on its own copies.
    QThread *thread = QThread::create([shared = m_shared, doc, bulletImages] {
        struct Ended {
            ~Ended() { --g_running; }
        } ended;
        {
            // A renderer dropped before the thread ran skips the layout altogether.
            std::lock_guard lock(shared->mutex);
            if (shared->stop)
                return;
        }
        // Made, used and destroyed on this thread only.
        const RVPagedText text(doc, bulletImages);
        {
            std::lock_guard lock(shared->mutex);
            // The count and size reach the window through collect(), which takes them only while
            // its own count is still 0.
            shared->count = text.pageCount();
            shared->pageSize = text.pageSizePx();
            shared->post();
        }
        for (;;) {
            int page = 0;
            double scale = 1;
            {
                std::unique_lock lock(shared->mutex);
                // Waits until stop is set or some page is wanted; stop is checked first, so no
                // page is painted after the destructor runs.
                shared->wake.wait(lock, [&] { return shared->stop || !shared->wanted.isEmpty(); });
                if (shared->stop)
                    return;
                page = shared->wanted.takeFirst();
                scale = shared->scale;
                shared->painting = page;
                shared->paintingScale = scale;
            }
            // Painted without the mutex, so want() and collect() never wait for a page.
            QImage image = paintPage(text, page, scale);
            std::lock_guard lock(shared->mutex);
            shared->painting = 0;
            shared->done.append({page, {std::move(image), scale}});
            shared->post();
        }
    });
    thread->setObjectName(QStringLiteral("RVPageRenderer"));
    // A text still being laid out there must not meet the application's teardown.
    RVBackgroundWork::endOnItsOwn(thread);
    thread->start(QThread::LowPriority);
}

int RVPageRenderer::threadsRunning() { return g_running; }

RVPageRenderer::~RVPageRenderer()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->stop = true;
    // With receiver null, a page finished later is appended to done but never posted.
    m_shared->receiver = nullptr;
    m_shared->wanted.clear();
    m_shared->wake.notify_all();
}

void RVPageRenderer::want(const QList<int> &pages, double scale)
{
    std::lock_guard lock(m_shared->mutex);
    // Replaces the earlier request: pages asked before but not yet started are dropped unless
    // listed again.
    m_shared->wanted.clear();
    // A page already on its way is not painted again.
    for (int page : pages)
        if (page >= 1 && (m_count == 0 || page <= m_count) && !m_shared->wanted.contains(page)
            && !m_shared->coming(page, scale))
            m_shared->wanted.append(page);
    m_shared->scale = scale;
    if (!m_shared->wanted.isEmpty())
        m_shared->wake.notify_all();
}

void RVPageRenderer::keepOnly(const QList<int> &pages)
{
    for (auto it = m_images.begin(); it != m_images.end();)
        it = pages.contains(it.key()) ? std::next(it) : m_images.erase(it);
}

void RVPageRenderer::collect()
{
    QList<std::pair<int, Shared::Painted>> done;
    bool newlyLaidOut = false;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->posted = false;
        // The finished images are taken under the lock and emitted after it is released, so slots
        // connected to pageReady may call want() without deadlocking.
        done.swap(m_shared->done);
        // The count is taken once: later calls leave m_count as it is.
        if (m_count == 0 && m_shared->count > 0) {
            m_count = m_shared->count;
            m_pageSize = m_shared->pageSize;
            newlyLaidOut = true;
        }
    }
    if (newlyLaidOut)
        Q_EMIT laidOut();
    for (auto &[page, painted] : done) {
        // Replaces any earlier image of the page, whatever its scale.
        m_images.insert(page, std::move(painted.image));
        ++m_painted;
        Q_EMIT pageReady(page);
    }
}
