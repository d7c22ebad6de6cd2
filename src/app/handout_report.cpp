#include "app/handout_report.h"

#include "report/skin_report.h"

std::vector<Finding> HandOutReport(const TKelvaneForm& form, int nearDistance) {
    if (form.SkinDir[0].empty()) {
        return {};
    }
    ReportRequest request;
    request.layout = &form.V.Layout;
    request.dirs = form.SkinFolders();
    request.stop = form.LastLoadStop;
    request.nearDistance = nearDistance;
    return ReportSkin(request, form.Msg);
}
