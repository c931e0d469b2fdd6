Attribute VB_Name = "RULES01"
Option Explicit
