/*
 * Points a report request at the form's own layout and last load, copying neither, and runs
 * ReportSkin.
 */
#include "app/handout_report.h"

#include "authoring/skin_report.h"

std::vector<Finding> HandOutReport(const TKelvaneForm& form, int nearDistance) {
    ReportRequest request;
    request.layout = &form.V.Layout;
    request.load = &form.LastLoad();
    request.nearDistance = nearDistance;
    return ReportSkin(request, form.Msg);
}
