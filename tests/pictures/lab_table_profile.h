#pragma once

// Colour profiles made of one lookup table towards Lab, as many camera and
// printing profiles are, built with the colour engine for the tests.

#include <QByteArray>

#include <lcms2.h>

namespace profile_pictures {

// The profile's bytes (and the profile closed).
inline QByteArray savedProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// A version-4 profile of `deviceClass` from `inputs` channels of `space` to
// Lab through a grid of `points` points a channel, whose encoded Lab values
// `sample` gives (with `cargo`), as cmsStageSampleCLut16bit calls it.
inline QByteArray labTableProfile(cmsProfileClassSignature deviceClass,
    cmsColorSpaceSignature space, int inputs, int points, cmsSAMPLER16 sample, void *cargo)
{
    cmsHPROFILE table = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(table, 4.3);
    cmsSetDeviceClass(table, deviceClass);
    cmsSetColorSpace(table, space);
    cmsSetPCS(table, cmsSigLabData);
    cmsWriteTag(table, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline *pipeline = cmsPipelineAlloc(nullptr, cmsUInt32Number(inputs), 3);
    cmsStage *grid = cmsStageAllocCLut16bit(
        nullptr, cmsUInt32Number(points), cmsUInt32Number(inputs), 3, nullptr);
    cmsStageSampleCLut16bit(grid, sample, cargo, 0);
    // The stored form wants curves on both sides of the grid: identity ones.
    cmsPipelineInsertStage(
        pipeline, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(inputs), nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, grid);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(table, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    return savedProfile(table);
}

} // namespace profile_pictures
