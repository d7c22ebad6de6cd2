/*
 * Hands the session's current layout and load to ReportSkin by pointer, with the session's
 * messages for its texts.
 */
#include "authoring/handout_report.h"

#include "authoring/skin_report.h"

std::vector<Finding> HandOutReport(const SkinSession& session, int nearDistance) {
    ReportRequest request;
    request.layout = &session.Current().Layout;
    request.load = &session.CurrentLoad();
    request.nearDistance = nearDistance;
    return ReportSkin(request, session.Messages());
}
