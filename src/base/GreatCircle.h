#pragma once
// Distances and bearings on the earth taken as a sphere (the mean radius), from one point
// in degrees to another: the haversine form, good at short and long range and across 180°.

double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2);
// Degrees clockwise from true north, 0 to under 360.
double bearingDegrees(double latitude1, double longitude1, double latitude2, double longitude2);
