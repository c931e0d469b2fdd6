Attribute VB_Name = "NOFORM01"
Option Explicit
